# Widget-free authoring logic: the draft, its lists, the package builder, the reopener and the upload form.
target_sources(zeltar_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/authoring/AuthoringDraft.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/authoring/AuthoringLists.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/authoring/PackageBuilder.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/authoring/PackageReopener.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/authoring/UploadForm.cpp
)

# The grid's type choices sit beside the client, which is its program folder in a portable install;
# EnsureTypeFile writes the same content into any other program folder.
if(TARGET zeltar-exam)
    add_custom_command(TARGET zeltar-exam POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/authoring/resources/type.dat
                $<TARGET_FILE_DIR:zeltar-exam>/type.dat
        VERBATIM)
endif()
