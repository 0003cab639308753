# Widget-free exam taking: the session and its rules, the answer sheet's rules and layout, the
# page view's zoom and paging rules, and the submission. The windows only show what these decide.
target_sources(zeltar_core PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/AnswerSheetLayout.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/AnswerSheetRules.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/ExamClock.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/ExamFiles.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/ExamSession.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/PageNavigation.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/PagePanning.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exam/ZoomRules.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scoring/AnswerSheetSubmission.cpp
)
