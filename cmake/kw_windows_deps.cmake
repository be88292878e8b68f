# What the Windows cross build takes from the Linux machine: the header-only libraries
# (through a folder of their own, so the compiler never sees the host's /usr/include)
# and GoogleTest built from Debian's sources with the cross compiler.
set(_kw_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_kw_host_headers})
foreach(_dir nlohmann CLI)
  if(NOT EXISTS ${_kw_host_headers}/${_dir})
    file(CREATE_LINK /usr/include/${_dir} ${_kw_host_headers}/${_dir} SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_kw_host_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${_kw_host_headers})
set(nlohmann_json_FOUND TRUE)
set(CLI11_FOUND TRUE)

if(KW_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
