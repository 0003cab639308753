# One INTERFACE target carries the flags every target of ours shares.
add_library(zeltar_options INTERFACE)
target_compile_features(zeltar_options INTERFACE cxx_std_20)
target_compile_options(zeltar_options INTERFACE -Wall -Wextra -Wold-style-cast -Wno-unused-parameter)
target_compile_definitions(zeltar_options INTERFACE
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH
    QT_DISABLE_DEPRECATED_BEFORE=0x060000)

if(ZELTAR_SANITIZE)
    target_compile_options(zeltar_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                    -fno-sanitize-recover=undefined)
    target_link_options(zeltar_options INTERFACE -fsanitize=address,undefined)
endif()

# Builds one QTest executable per test source and registers it with ctest.
function(zeltar_add_test source)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE zeltar_options Qt6::Test ${ARGN})
    target_compile_definitions(${name} PRIVATE ZELTAR_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
    set(platform offscreen)
    # The end-to-end road runs on a real X server when one can be made, as a school's desktop would.
    if(name MATCHES "^TestLiveEndToEnd" AND ZELTAR_XVFB_RUN)
        add_test(NAME ${name} COMMAND ${ZELTAR_XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${name}>)
        set(platform xcb)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform};LC_ALL=C.UTF-8;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu" TIMEOUT 300)
endfunction()
