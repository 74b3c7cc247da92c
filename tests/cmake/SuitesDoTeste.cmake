# Run at build time after a test program is linked: lists its gtest cases and
# writes the CTest file that runs them, one CTest test per suite (fixture).
# A suite's cases share one process and its set-up costs (the first database
# attach of a process is the dearest part of most tests); the suites named in
# POR_CASO, whose cases are long, run one case per process so they spread
# over the cores. The tests of the suites named in LONGAS, the longest of
# all, carry a COST that makes a fresh build's first ctest start them with
# the real-display scenarios instead of last (later runs take the times
# ctest measured).
#
# Inputs (-D): PROGRAMA, ARQUIVO (the CTest file written), SUFIXO, AMBIENTE
# (";" separated, given with "|" in its place), POR_CASO and LONGAS ("|"
# separated).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAMA}" --gtest_list_tests
  OUTPUT_VARIABLE lista RESULT_VARIABLE resultado TIMEOUT 60)
if(NOT resultado EQUAL 0)
  message(FATAL_ERROR "${PROGRAMA} --gtest_list_tests falhou (${resultado}):\n${lista}")
endif()

string(REPLACE "|" ";" ambiente "${AMBIENTE}")
string(REPLACE "|" ";" por_caso "${POR_CASO}")
string(REPLACE "|" ";" longas "${LONGAS}")

# Bracket arguments keep names and filters exactly as written.
function(pdv_teste nome filtro)
  set(custo "")
  if(suite IN_LIST longas)
    set(custo " COST 200")
  endif()
  string(APPEND texto "add_test([==[${nome}${SUFIXO}]==] [==[${PROGRAMA}]==] [==[--gtest_filter=${filtro}]==])\n")
  string(APPEND texto
         "set_tests_properties([==[${nome}${SUFIXO}]==] PROPERTIES${custo} ENVIRONMENT [==[${ambiente}]==])\n")
  set(texto "${texto}" PARENT_SCOPE)
endfunction()

set(texto "")
set(suite "")
set(casos "")
# Closes the suite read so far: its tests, unless every case is disabled (the
# disabled suites are helper programs other tests start themselves).
macro(pdv_fecha_suite)
  if(suite AND casos)
    if(suite IN_LIST por_caso)
      foreach(caso IN LISTS casos)
        pdv_teste("${suite}.${caso}" "${suite}.${caso}")
      endforeach()
    else()
      pdv_teste("${suite}" "${suite}.*")
    endif()
  endif()
  set(casos "")
endmacro()

string(REPLACE "\n" ";" linhas "${lista}")
foreach(linha IN LISTS linhas)
  string(REGEX REPLACE " *#.*$" "" linha "${linha}")
  if(linha STREQUAL "" OR linha MATCHES "^Running main")
    continue()
  endif()
  if(linha MATCHES "^ +(.+)$")
    set(caso "${CMAKE_MATCH_1}")
    if(NOT caso MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
      list(APPEND casos "${caso}")
    endif()
  elseif(linha MATCHES "^(.+)\\.$")
    pdv_fecha_suite()
    set(suite "${CMAKE_MATCH_1}")
  endif()
endforeach()
pdv_fecha_suite()

file(WRITE "${ARQUIVO}.tmp" "${texto}")
file(RENAME "${ARQUIVO}.tmp" "${ARQUIVO}")
