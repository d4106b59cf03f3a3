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
#   A program that users download: unreferenced sections dropped, symbols
#   stripped and an uncaught exception reported without the runtime's
#   demangler (test programs keep theirs, and the runtime's handler, for
#   debugging).
function(tirvo_ship_program name)
  target_link_options(${name} PRIVATE -Wl,--gc-sections -s)
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/services/terminate_report.cpp)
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

# tirvo_program_resources(TARGET DESCRIPTION [ID FILE]...)
#   The program's resource script from cmake/program.rc.in: each FILE as the
#   resource "zip" ID (a skin or a payload archive, rebuilt into the program
#   when it changes) and the version record with DESCRIPTION.
function(tirvo_program_resources target description)
  set(PROGRAM_NAME ${target})
  set(PROGRAM_DESCRIPTION ${description})
  set(PROGRAM_ZIPS "")
  set(files "")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs id file)
    string(APPEND PROGRAM_ZIPS "${id} zip \"${file}\"\n")
    list(APPEND files ${file})
  endwhile()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${files}")
  target_sources(${target} PRIVATE ${rc})
endfunction()

# tirvo_delay_load(TARGET AFTER ourlib... DLLS dll...)
#   The program loads each named system DLL (ole32, winhttp, ...) only when it
#   first calls into it, not at start: for short-lived programs whose roads
#   use few of the services' libraries. A probe link of the same program
#   tells which functions it imports; a delay-import library of just those is
#   made from the toolchain's import library and linked after our libraries
#   named in AFTER, ahead of the import libraries that the services name.
find_program(TIRVO_NM NAMES i686-w64-mingw32-nm REQUIRED)
find_program(TIRVO_DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
find_program(TIRVO_OBJDUMP NAMES i686-w64-mingw32-objdump REQUIRED)
function(tirvo_delay_load target)
  cmake_parse_arguments(T "" "" "AFTER;DLLS" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  set(probe ${target}_import_probe)
  add_executable(${probe} WIN32 EXCLUDE_FROM_ALL ${sources})
  target_link_options(${probe} PRIVATE -municode -mwindows -Wl,--gc-sections)
  target_link_libraries(${probe} PRIVATE ${T_AFTER})
  set_target_properties(${probe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/delayimp/${target})
  set(dir ${CMAKE_BINARY_DIR}/delayimp/${target})
  set(scripts)
  set(libs)
  foreach(dll ${T_DLLS})
    find_library(TIRVO_IMPORT_${dll} NAMES lib${dll}.a REQUIRED)
    add_custom_command(OUTPUT ${dir}/lib${dll}_delay.a ${dir}/${dll}_stubs.ld
      COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/make-delay-import.sh ${TIRVO_NM} ${TIRVO_DLLTOOL} ${TIRVO_OBJDUMP}
              ${TIRVO_IMPORT_${dll}} ${dll} $<TARGET_FILE:${probe}> ${dir}
      DEPENDS ${probe} ${TIRVO_IMPORT_${dll}} ${CMAKE_SOURCE_DIR}/cmake/make-delay-import.sh
      VERBATIM)
    list(APPEND scripts ${dir}/${dll}_stubs.ld)
    list(APPEND libs ${dir}/lib${dll}_delay.a)
  endforeach()
  add_custom_target(${target}_delay_imports DEPENDS ${libs} ${scripts})
  add_dependencies(${target} ${target}_delay_imports)
  target_link_libraries(${target} PRIVATE ${T_AFTER} ${scripts} ${libs})
endfunction()

# tirvo_add_skin(NAME SKIN_FOLDER KIND)
#   The skin archive a windowed program carries as a resource: the layouts of
#   SKIN_FOLDER as scripts/make-skin-layouts.py writes them (templates once per
#   language row) with the images scripts/make-skin-images.py draws for KIND
#   (installer, uninstaller, updater), packed by scripts/make-skin-archive.py
#   into ${CMAKE_CURRENT_BINARY_DIR}/NAME.zip, with its inner Resource.zip also
#   in ${CMAKE_CURRENT_BINARY_DIR}/NAME/. A target NAME builds it.
function(tirvo_add_skin name folder kind)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(table ${CMAKE_SOURCE_DIR}/services/language_table.cpp)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*)
  add_custom_command(OUTPUT ${out}.zip ${out}/Resource.zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/make-skin-layouts.py ${table} ${folder} ${out}/files
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/make-skin-images.py ${out}/files ${kind}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/make-skin-archive.py ${out}/files ${out}.zip ${out}/Resource.zip
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-skin-layouts.py ${CMAKE_SOURCE_DIR}/scripts/make-skin-images.py
            ${CMAKE_SOURCE_DIR}/scripts/make-skin-archive.py ${table} ${sources}
    COMMENT "Writing, drawing and packing the ${kind} skin"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${out}.zip)
endfunction()

# tirvo_embed_manifests(FOLDER...)
#   Every program built from the folders (and the folders below them) carries
#   cmake/program.manifest as its application manifest (RT_MANIFEST 1): it runs
#   as its invoker, for Windows Vista and later otherwise take a 32-bit
#   program whose file name or version record holds "install", "setup" or
#   "update" for an installer that must be elevated. Called once all targets
#   exist.
function(tirvo_embed_manifests)
  set(manifest ${CMAKE_SOURCE_DIR}/cmake/program.manifest)
  set(rc ${CMAKE_BINARY_DIR}/program_manifest.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT "1 24 \"${manifest}\"\n")
  set(folders ${ARGN})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${below})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE ${rc})
        set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${manifest})
      endif()
    endforeach()
  endwhile()
endfunction()
