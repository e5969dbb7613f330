# Build helpers shared by every folder of the suite.

set(LT_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(LT_COMMON_FILES_DIR ${LT_DIST_DIR}/common-files/Zenvolta)
file(MAKE_DIRECTORY ${LT_DIST_DIR}/manager ${LT_DIST_DIR}/server ${LT_DIST_DIR}/importserver
     ${LT_DIST_DIR}/agent ${LT_COMMON_FILES_DIR})

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
function(lt_add_subdirs)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Precompiled headers: four shared ones, each compiled once and reused by every target of its
# kind, as most of a compile here is spent in the standard library, Qt and GoogleTest headers.
# A header is reused only under the compile settings it was made with, so every object is
# built -fPIC (Qt asks that of its users anyway) and a target takes the Qt ones only when it
# names Qt6::Widgets itself. A target whose settings differ otherwise (a definition that the
# headers test) sets DISABLE_PRECOMPILE_HEADERS. g++ and clang; other compilers build without.
# g++ 12 forgets libstdc++'s own "#pragma GCC diagnostic" when it loads a precompiled header,
# so std::string's known false -Warray-bounds and -Wstringop-overread warnings appear there:
# the code avoids the forms that raise them (std::string(a).append(b) for std::string(a) + b).
option(LT_PCH "Compile the common headers once (g++)" ON)
set(LT_USE_PCH FALSE)
if(LT_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(LT_USE_PCH TRUE)
endif()

# lt_test_options(target): in clang sanitizer builds a test program's own sources are compiled
# without optimisation and without libFuzzer's coverage. They are most of the compiling; the
# sanitizers' checks stay, and only the code that the fuzz targets run needs the coverage.
function(lt_test_options target)
  if(LT_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# lt_precompiled_headers(): makes the shared headers; called once the packages are found.
function(lt_precompiled_headers)
  if(NOT LT_USE_PCH)
    return()
  endif()
  set(std <algorithm> <array> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
          <functional> <map> <memory> <optional> <set> <sstream> <string> <string_view>
          <unordered_map> <utility> <vector>)
  set(qt <QApplication> <QCheckBox> <QComboBox> <QEvent> <QHeaderView> <QImage> <QKeyEvent>
         <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPointer> <QPushButton>
         <QScreen> <QString> <QTimer> <QTreeWidget> <QWidget>)
  set(gtest <gmock/gmock.h> <gtest/gtest.h>)
  set(source ${CMAKE_BINARY_DIR}/lt_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The precompiled headers' carrier: it compiles to nothing.\n")
  endif()
  add_library(lt_pch_std OBJECT ${source})
  add_library(lt_pch_qt OBJECT ${source})
  target_precompile_headers(lt_pch_std PRIVATE ${std})
  target_precompile_headers(lt_pch_qt PRIVATE ${std} ${qt})
  target_link_libraries(lt_pch_qt PRIVATE Qt6::Widgets)
  if(TARGET GTest::gmock)
    add_library(lt_pch_test OBJECT ${source})
    add_library(lt_pch_qttest OBJECT ${source})
    target_precompile_headers(lt_pch_test PRIVATE ${std} ${gtest})
    target_precompile_headers(lt_pch_qttest PRIVATE ${std} ${qt} ${gtest})
    target_link_libraries(lt_pch_test PRIVATE GTest::gmock)
    target_link_libraries(lt_pch_qttest PRIVATE Qt6::Widgets GTest::gmock)
    lt_test_options(lt_pch_test)
    lt_test_options(lt_pch_qttest)
  endif()
endfunction()

# lt_use_pch(target kind ...libraries): the target reuses lt_pch_<kind>, or lt_pch_qt<kind>
# when it links Qt6::Widgets itself.
function(lt_use_pch target kind)
  if(NOT LT_USE_PCH)
    return()
  endif()
  set(name ${kind})
  if("Qt6::Widgets" IN_LIST ARGN)
    set(name qt${kind})
    if(kind STREQUAL "std")
      set(name qt)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM lt_pch_${name})
endfunction()

# lt_library(NAME name SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
# A static library whose headers are included from the project root ("common/text/Cp1252.h").
function(lt_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_LIBS})
  lt_use_pch(${A_NAME} std ${A_PUBLIC_LIBS} ${A_LIBS})
endfunction()

# lt_stamp_version(target): after each link, adds the suite's version (the project version, four
# unsigned 16-bit numbers) to the file as the ELF note that the updater reads.
set(LT_VERSION_TWEAK 0)
if(PROJECT_VERSION_TWEAK)
  set(LT_VERSION_TWEAK ${PROJECT_VERSION_TWEAK})
endif()
function(lt_stamp_version target)
  if(LT_FUZZ)
    return()
  endif()
  add_dependencies(${target} lt_version_note)
  set(note ${CMAKE_CURRENT_BINARY_DIR}/${target}.vnote)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND lt_version_note ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR}
            ${PROJECT_VERSION_PATCH} ${LT_VERSION_TWEAK} ${note}
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.note.zenvolta.version
            --add-section=.note.zenvolta.version=${note}
            --set-section-flags=.note.zenvolta.version=noload,readonly $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# lt_program(NAME name FOLDER dist-folder SOURCES ... [LIBS ...] [OUTPUT_NAME file])
# A program placed in the installed layout under build/dist/<folder>.
function(lt_program)
  cmake_parse_arguments(A "" "NAME;FOLDER;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  lt_use_pch(${A_NAME} std ${A_LIBS})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LT_DIST_DIR}/${A_FOLDER})
  if(A_OUTPUT_NAME)
    set_target_properties(${A_NAME} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  lt_stamp_version(${A_NAME})
endfunction()

# lt_test(NAME name SOURCES ... [LIBS ...] [ENV VAR=value ...] [SERIAL] [PREFIX text])
# A GoogleTest program; each test case becomes one ctest test, its name after the prefix.
function(lt_test)
  if(LT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "SERIAL" "NAME;PREFIX" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} lt_testsupport GTest::gmock GTest::gtest_main)
  set(qt_app "")
  if(LT_QT_WIDGETS_TEST_APP IN_LIST A_SOURCES)
    set(qt_app Qt6::Widgets)
  endif()
  lt_use_pch(${A_NAME} test ${A_LIBS} ${qt_app})
  lt_test_options(${A_NAME})
  # The environment travels as an "env" launcher: a list-valued ENVIRONMENT property does not
  # survive the hand-over to the discovery script. The tests' settings (Qt's own, a registry
  # that a test does not place) live in the build folder, never in the user's profile.
  set_target_properties(${A_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config;LT_SOURCE_DIR=${CMAKE_SOURCE_DIR};LT_BINARY_DIR=${CMAKE_BINARY_DIR};${A_ENV}")
  set(props "")
  if(A_SERIAL)
    set(props PROPERTIES RUN_SERIAL TRUE)
  endif()
  set(prefix "")
  if(A_PREFIX)
    set(prefix TEST_PREFIX ${A_PREFIX})
  endif()
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} ${prefix} ${props})
endfunction()

# lt_bench(NAME name SOURCES ... [LIBS ...]): a Google Benchmark program under build/bench.
function(lt_bench)
  if(LT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} benchmark::benchmark)
  lt_use_pch(${A_NAME} std ${A_LIBS})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# lt_fuzz(NAME name SOURCES ... [LIBS ...] [CORPUS folder]): a libFuzzer target (fuzz builds and
# clang sanitizer builds).
# The smoke run in CI runs each target listed in build/fuzz/targets.txt on its corpus.
function(lt_fuzz)
  if(NOT LT_FUZZ_TARGETS)
    return()
  endif()
  cmake_parse_arguments(A "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  target_compile_options(${A_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(corpus "")
  if(A_CORPUS)
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${A_CORPUS})
  endif()
  set_property(GLOBAL APPEND PROPERTY LT_FUZZ_TARGETS "${A_NAME}|${corpus}")
endfunction()
