# The .cpp files of the named folders below the current source folder, into the variable `out`.
# Globbed at every build, so that a new file needs no edit of a CMakeLists.txt.
function(vk15_folder_sources out)
  set(sources)
  foreach(dir IN LISTS ARGN)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
