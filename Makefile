# The two set-up commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
# Tests at a time: half as many again as processors. A test spends part of its
# time waiting (on a silent link's time-out, a window, the database server, a
# terminal it started): at one per processor, a quarter of two processors'
# time was idle.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 3 / 2 )))
BIN := $(BUILD)/bin

.PHONY: deps configure build firebird test run bench clean

# Every command runs with the system's own programs, as under sudo, whatever
# the calling shell puts first in PATH: Debian's Python, with the modules
# install-deps installs, never a version manager's shim (pyenv's starts a
# dozen shells before each Python and lacks those modules).
export PATH := /usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

deps:
	@bash scripts/install-deps.sh

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Every test on a Firebird server of the run's own (scripts/servidor-teste:
# its own port, lock folder and password, stopped at the end, also on a
# failure or Ctrl-C), never the bar's. The ten slowest tests and the sum of
# all times after every run, passed or not.
test: build
	status=0; bash scripts/servidor-teste bash -c 'cd "$$0" && ctest --output-on-failure -j "$$1" --timeout 600' \
	  $(BUILD) $(TEST_JOBS) || status=$$?; \
	bash scripts/ci-tempo $(BUILD); exit $$status

# The server as this terminal left it: one opened to the bar's network keeps
# its address, encryption and password; only `scripts/start-firebird` by hand
# brings it back to local.
firebird:
	bash scripts/start-firebird manter

# `make run`, `make test` and `make bench` install packages, start a server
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

# On a server of its own too, as make test. The benchmark programs are built
# here only (`all` leaves them out).
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@bash scripts/servidor-teste bash -c 'for b in "$$0"/bench/bench_*; do echo "== $$b"; "$$b"; done; \
	  echo "== bench/rest_memoria.sh"; PDV_JANELAS="$$0/tests/janelas" bash bench/rest_memoria.sh "$$1/pdv"' \
	  $(BUILD) $(BIN)

clean:
	rm -rf $(BUILD)
