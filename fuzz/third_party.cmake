# libpng and zlib compiled from their sources (scripts/fuzz-libs fetches them) with the
# fuzz build's flags, so that libFuzzer sees coverage inside them. Defines PNG::PNG in
# place of the system library.
set(VELMORA_THIRD_PARTY ${CMAKE_SOURCE_DIR}/build-fuzz/third_party)
if(NOT EXISTS ${VELMORA_THIRD_PARTY}/libpng/png.c OR NOT EXISTS ${VELMORA_THIRD_PARTY}/zlib/inflate.c)
  message(FATAL_ERROR "run scripts/fuzz-libs first: no sources in ${VELMORA_THIRD_PARTY}")
endif()

set(ZLIB_DIR ${VELMORA_THIRD_PARTY}/zlib)
add_library(velmora_fuzz_zlib STATIC
  ${ZLIB_DIR}/adler32.c ${ZLIB_DIR}/compress.c ${ZLIB_DIR}/crc32.c ${ZLIB_DIR}/deflate.c
  ${ZLIB_DIR}/infback.c ${ZLIB_DIR}/inffast.c ${ZLIB_DIR}/inflate.c ${ZLIB_DIR}/inftrees.c
  ${ZLIB_DIR}/trees.c ${ZLIB_DIR}/uncompr.c ${ZLIB_DIR}/zutil.c)
target_include_directories(velmora_fuzz_zlib PUBLIC ${ZLIB_DIR})
target_compile_options(velmora_fuzz_zlib PRIVATE -w)

set(PNG_DIR ${VELMORA_THIRD_PARTY}/libpng)
configure_file(${PNG_DIR}/scripts/pnglibconf.h.prebuilt
               ${CMAKE_BINARY_DIR}/third_party/pnglibconf.h COPYONLY)
add_library(velmora_fuzz_png STATIC
  ${PNG_DIR}/png.c ${PNG_DIR}/pngerror.c ${PNG_DIR}/pngget.c ${PNG_DIR}/pngmem.c
  ${PNG_DIR}/pngpread.c ${PNG_DIR}/pngread.c ${PNG_DIR}/pngrio.c ${PNG_DIR}/pngrtran.c
  ${PNG_DIR}/pngrutil.c ${PNG_DIR}/pngset.c ${PNG_DIR}/pngtrans.c ${PNG_DIR}/pngwio.c
  ${PNG_DIR}/pngwrite.c ${PNG_DIR}/pngwtran.c ${PNG_DIR}/pngwutil.c)
target_include_directories(velmora_fuzz_png PUBLIC ${PNG_DIR} ${CMAKE_BINARY_DIR}/third_party)
target_compile_definitions(velmora_fuzz_png PUBLIC PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0)
target_compile_options(velmora_fuzz_png PRIVATE -w)
target_link_libraries(velmora_fuzz_png PUBLIC velmora_fuzz_zlib m)
add_library(PNG::PNG ALIAS velmora_fuzz_png)
