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
