find_package(GTest REQUIRED)
include(GoogleTest)

# add_unit_test(name SOURCES a.cpp b.cpp LIBS lib...)
# Test data is reached through compile definitions, never through the working directory.
function(add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VELTO_CORPORA_DIR="${VELTO_CORPORA_DIR}"
    VELTO_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  # LANGUAGE=C: the programs the tests start speak the Chinese they are checked against, whatever
  # language the machine running them has.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 ENVIRONMENT "LANGUAGE=C")
endfunction()
