# The Qt-free core on its own: protocol, link (with this platform's serial and IrDA backends),
# phonebook commands, translation tables, text routines, media core, and a small command line over them. The
# Windows cross build uses it; it needs nothing but a C++20 compiler.
set(HD_BUILD_GUI OFF)
add_subdirectory(src/base)
add_subdirectory(src/text)
add_subdirectory(src/media)
add_subdirectory(src/translation)
add_subdirectory(src/link)
add_subdirectory(src/phone)
add_subdirectory(src/corecli)
