# Score record upload: the form and the outbox are widget-free logic; the uploader talks HTTP.
target_sources(zeltar_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/scoring/ScoreOutbox.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scoring/ScoreUploadForm.cpp
)
if(TARGET zeltar_net)
    target_sources(zeltar_net PRIVATE
        ${CMAKE_CURRENT_SOURCE_DIR}/scoring/ScoreUploader.cpp
    )
endif()
