# Widget-free exam taking: the session and its rules, the answer sheet's rules and layout, the
# page view's zoom and paging rules, and the submission. The windows only show what these decide.
target_sources(zeltar_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/AnswerSheetLayout.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/AnswerSheetRules.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/ExamClock.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/ExamFiles.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/ExamSession.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/PageFit.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/PageNavigation.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/PagePictureFiles.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/PagePrefetchPlan.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/PagePanning.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/ZoomRules.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scoring/AnswerSheetSubmission.cpp
)

# The page view's decoding ahead: pictures are QtGui, so it sits beside the view in zeltar_ui.
if(TARGET zeltar_ui)
    target_sources(zeltar_ui PRIVATE
        ${CMAKE_CURRENT_SOURCE_DIR}/exam/PageDecoder.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/exam/PageImageCache.cpp
    )
endif()
