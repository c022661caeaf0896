# Windows builds: module code includes the system's own headers (through platform/windows/include) and links
# the system's libraries; the Linux stand-in layer is not built. Every layer above inherits the include path
# and definitions.
target_include_directories(orvo_platform BEFORE PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_compile_definitions(orvo_platform PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
target_sources(orvo_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/platform_additions.cpp)
target_link_libraries(orvo_platform PUBLIC gdi32 user32 advapi32 msimg32)
