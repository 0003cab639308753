# The catalogue's package links and the package download. Link rules are widget-free core logic;
# the download needs the network; the page that watches the catalogue's navigation is a window part.
target_sources(zeltar_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PackageLink.cpp
)
if(TARGET zeltar_net)
    target_sources(zeltar_net PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/PackageDownload.cpp
    )
endif()
if(TARGET zeltar_ui)
    target_sources(zeltar_ui PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/NavigationWatchPage.cpp
    )
endif()
