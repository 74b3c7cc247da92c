# The two set-up commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
BIN := $(BUILD)/bin

.PHONY: deps configure build firebird test run bench clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The ten slowest tests and the sum of all times after every run, passed or not.
test: build
	bash scripts/start-firebird
	status=0; (cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600) || status=$$?; \
	bash scripts/ci-tempo $(BUILD); exit $$status

# The server as this terminal left it: one opened to the bar's network keeps
# its address, encryption and password; only `scripts/start-firebird` by hand
# brings it back to local.
firebird:
	bash scripts/start-firebird manter

# `make run`, `make test` and `make bench` install packages, start the server
# and leave build/ to root: a plain user is stopped here, before any of it.
ROOT_GOALS := $(filter run test bench,$(MAKECMDGOALS))
ifneq ($(ROOT_GOALS),)
ifneq ($(shell id -u),0)
$(error make $(firstword $(ROOT_GOALS)) precisa ser executado como root (instala pacotes, inicia o Firebird e a pasta $(BUILD) é do root): use sudo make $(firstword $(ROOT_GOALS)))
endif
endif

run: build firebird
	bash scripts/prepare-run $(BIN)
	$(BIN)/pdv

bench: build
	bash scripts/start-firebird
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done
	@echo "== bench/rest_memoria.sh"; bash bench/rest_memoria.sh $(BIN)/pdv

clean:
	rm -rf $(BUILD)
