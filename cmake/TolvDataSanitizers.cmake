# Instrumentation for the sanitizer and fuzzing builds; it applies to every target of this
# project, never to consumers of the installed library.
#   TOLV_DATA_SANITIZE: AddressSanitizer (leak checking included) and UndefinedBehaviorSanitizer,
#                       stopping at the first finding.
#   TOLV_DATA_SANITIZE_THREAD: ThreadSanitizer, for the tests that parse on several threads;
#                       it cannot be combined with AddressSanitizer.
#   TOLV_DATA_FUZZ:     libFuzzer coverage for the fuzz targets in fuzz/ (clang only).
option(TOLV_DATA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TOLV_DATA_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
option(TOLV_DATA_FUZZ
  "Build the fuzz targets as libFuzzer programs (clang; registers no package tests)" OFF)

if(TOLV_DATA_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "TOLV_DATA_SANITIZE needs g++ or clang++")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(TOLV_DATA_SANITIZE_THREAD)
  if(TOLV_DATA_SANITIZE)
    message(FATAL_ERROR "TOLV_DATA_SANITIZE_THREAD and TOLV_DATA_SANITIZE exclude each other")
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "TOLV_DATA_SANITIZE_THREAD needs g++ or clang++")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(TOLV_DATA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOLV_DATA_FUZZ needs clang++ (CXX=clang++); with g++ the fuzz "
      "targets build as replay programs without it")
  endif()
  # Coverage goes into every object; linking with it too brings the runtime that defines the
  # coverage hooks, so the library, tests, examples and tool link as well as the fuzz targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
