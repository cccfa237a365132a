# Each Windows program carries its icon, version and manifest
# (data/windows). The icon is the artwork the Linux icons are drawn from, in
# every size Windows asks for, made by scripts/build-windows.sh and named
# in QUILLO_WINDOWS_ICON.
set(QUILLO_WINDOWS_ICON "" CACHE FILEPATH "The program icon (.ico) for the Windows programs")

function(quillo_windows_resources target description_ja description_en)
    if(NOT QUILLO_WINDOWS_ICON)
        message(FATAL_ERROR "QUILLO_WINDOWS_ICON names no icon: build with scripts/build-windows.sh")
    endif()
    set(QUILLO_PROGRAM ${target})
    set(QUILLO_DESCRIPTION_JA ${description_ja})
    set(QUILLO_DESCRIPTION_EN ${description_en})
    set(QUILLO_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.manifest.in ${QUILLO_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
