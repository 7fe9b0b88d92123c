# The posix thread model: its libstdc++ has std::mutex and std::thread (GoogleTest needs them);
# linked statically, it adds no DLL.
set(CMAKE_C_COMPILER ${VANTRO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTRO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTRO_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VANTRO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
