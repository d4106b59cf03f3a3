# Third-party libraries, compiled from the Debian source packages that
# scripts/fetch-deps.sh unpacks into _deps/src. All static.
set(DEPS_SRC ${CMAKE_SOURCE_DIR}/_deps/src)
foreach(d jsoncpp zlib 7zip googletest)
  if(NOT EXISTS ${DEPS_SRC}/${d})
    message(FATAL_ERROR "missing ${DEPS_SRC}/${d}: run scripts/fetch-deps.sh")
  endif()
endforeach()

# Third-party code is not ours to warn about.
set(DEP_C_FLAGS -w)

# JsonCpp: its own CMakeLists, static only, nothing else.
set(JSONCPP_WITH_TESTS OFF CACHE BOOL "" FORCE)
set(JSONCPP_WITH_POST_BUILD_UNITTEST OFF CACHE BOOL "" FORCE)
set(JSONCPP_WITH_PKGCONFIG_SUPPORT OFF CACHE BOOL "" FORCE)
set(JSONCPP_WITH_CMAKE_PACKAGE OFF CACHE BOOL "" FORCE)
set(JSONCPP_WITH_EXAMPLE OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
set(BUILD_STATIC_LIBS ON CACHE BOOL "" FORCE)
set(BUILD_OBJECT_LIBS OFF CACHE BOOL "" FORCE)
set(JSONCPP_USE_CCACHE OFF)
set(CCACHE_EXECUTABLE "" CACHE FILEPATH "" FORCE)
add_subdirectory(${DEPS_SRC}/jsoncpp ${CMAKE_BINARY_DIR}/_deps/jsoncpp EXCLUDE_FROM_ALL)
# Its CMakeLists sends runtime outputs to its own folder; put ours back.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin CACHE PATH "" FORCE)
# Built, and used, without the C++ stream and locale runtime (see the
# headers in cmake/jsoncpp): their json/assertions.h comes ahead of
# JsonCpp's own, and every C++ source that uses the library reads the same
# stream types.
set(JSONCPP_WITHOUT_STREAMS ${CMAKE_SOURCE_DIR}/cmake/jsoncpp)
target_include_directories(jsoncpp_static BEFORE PRIVATE ${JSONCPP_WITHOUT_STREAMS})
target_compile_options(jsoncpp_static
  PRIVATE -include ${JSONCPP_WITHOUT_STREAMS}/jsoncpp_sources_without_streams.h
  INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-include ${JSONCPP_WITHOUT_STREAMS}/jsoncpp_without_streams.h>)
add_library(dep_jsoncpp ALIAS jsoncpp_static)

# zlib: the library sources only (its CMakeLists also builds a DLL and examples).
set(ZLIB_DIR ${DEPS_SRC}/zlib)
add_library(dep_zlib STATIC
  ${ZLIB_DIR}/adler32.c ${ZLIB_DIR}/compress.c ${ZLIB_DIR}/crc32.c ${ZLIB_DIR}/deflate.c
  ${ZLIB_DIR}/gzclose.c ${ZLIB_DIR}/gzlib.c ${ZLIB_DIR}/gzread.c ${ZLIB_DIR}/gzwrite.c
  ${ZLIB_DIR}/infback.c ${ZLIB_DIR}/inffast.c ${ZLIB_DIR}/inflate.c ${ZLIB_DIR}/inftrees.c
  ${ZLIB_DIR}/trees.c ${ZLIB_DIR}/uncompr.c ${ZLIB_DIR}/zutil.c)
target_include_directories(dep_zlib SYSTEM PUBLIC ${ZLIB_DIR})
target_compile_options(dep_zlib PRIVATE ${DEP_C_FLAGS})

# minizip: the reader and writer (the writer makes test fixtures).
set(MINIZIP_DIR ${ZLIB_DIR}/contrib/minizip)
add_library(dep_minizip STATIC ${MINIZIP_DIR}/unzip.c ${MINIZIP_DIR}/zip.c ${MINIZIP_DIR}/ioapi.c)
target_include_directories(dep_minizip SYSTEM PUBLIC ${MINIZIP_DIR})
target_compile_definitions(dep_minizip PUBLIC NOCRYPT NOUNCRYPT USE_FILE32API)
target_compile_options(dep_minizip PRIVATE ${DEP_C_FLAGS})
target_link_libraries(dep_minizip PUBLIC dep_zlib)

# LZMA SDK: the 7z reader with LZMA, LZMA2, BCJ and CRC.
set(LZMA_DIR ${DEPS_SRC}/7zip/C)
add_library(dep_lzma STATIC
  ${LZMA_DIR}/7zArcIn.c ${LZMA_DIR}/7zDec.c ${LZMA_DIR}/7zStream.c ${LZMA_DIR}/7zCrc.c
  ${LZMA_DIR}/7zCrcOpt.c ${LZMA_DIR}/7zBuf.c ${LZMA_DIR}/7zBuf2.c ${LZMA_DIR}/7zAlloc.c
  ${LZMA_DIR}/7zFile.c ${LZMA_DIR}/LzmaDec.c ${LZMA_DIR}/Lzma2Dec.c ${LZMA_DIR}/Bra86.c
  ${LZMA_DIR}/Bra.c ${LZMA_DIR}/Bcj2.c ${LZMA_DIR}/CpuArch.c ${LZMA_DIR}/Delta.c)
target_include_directories(dep_lzma SYSTEM PUBLIC ${LZMA_DIR})
target_compile_options(dep_lzma PRIVATE ${DEP_C_FLAGS})

# stb_image: header only; only the folder of the stb headers goes on the path.
if(NOT EXISTS /usr/include/stb/stb_image.h)
  message(FATAL_ERROR "missing /usr/include/stb/stb_image.h: install libstb-dev")
endif()
add_library(dep_stb INTERFACE)
target_include_directories(dep_stb SYSTEM INTERFACE /usr/include/stb)

# GoogleTest.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${DEPS_SRC}/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
