# tirvo_add_library(NAME SOURCES... LIBS...)
#   One static library of ours; its folder is on its users' include path.
function(tirvo_add_library name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${T_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TIRVO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${T_LIBS})
endfunction()

# tirvo_ship_program(NAME)
#   A program that users download: unreferenced sections dropped and symbols
#   stripped (test programs keep theirs for debugging).
function(tirvo_ship_program name)
  target_link_options(${name} PRIVATE -Wl,--gc-sections -s)
endfunction()

# tirvo_add_program(NAME SOURCES... LIBS...)
#   One shipped Windows GUI program with a wide entry point.
function(tirvo_add_program name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} WIN32 ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${TIRVO_WARNINGS})
  target_link_options(${name} PRIVATE -municode -mwindows)
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  tirvo_ship_program(${name})
endfunction()

# tirvo_add_skin(NAME LAYOUT_FOLDER KIND)
#   The skin archive a windowed program carries as a resource: the layouts of
#   LAYOUT_FOLDER with the images scripts/make-skin-images.py draws for KIND
#   (installer, uninstaller), packed by scripts/make-skin-archive.py into
#   ${CMAKE_CURRENT_BINARY_DIR}/NAME.zip, with its inner Resource.zip also in
#   ${CMAKE_CURRENT_BINARY_DIR}/NAME/. A target NAME builds it.
function(tirvo_add_skin name folder kind)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*)
  add_custom_command(OUTPUT ${out}.zip ${out}/Resource.zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/make-skin-images.py ${folder} ${out}/files ${kind}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/make-skin-archive.py ${out}/files ${out}.zip ${out}/Resource.zip
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-skin-archive.py ${CMAKE_SOURCE_DIR}/scripts/make-skin-images.py
            ${sources}
    COMMENT "Drawing and packing the ${kind} skin"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${out}.zip)
endfunction()
