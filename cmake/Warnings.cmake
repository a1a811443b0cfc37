# Every target of the project builds with the same warnings, and a warning fails the build.
add_library(vk15_warnings INTERFACE)
if(MSVC)
  target_compile_options(vk15_warnings INTERFACE /W4 /WX)
else()
  target_compile_options(vk15_warnings INTERFACE -Wall -Wextra -Werror -Wshadow -Wno-missing-field-initializers
                                                 $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports -Wrestrict falsely inside std::basic_string when it inlines at -O2.
    target_compile_options(vk15_warnings INTERFACE -Wno-restrict)
  endif()
endif()
