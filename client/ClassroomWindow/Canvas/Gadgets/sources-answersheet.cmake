# The answer sheet: the view over the canvas with its paged board, mask and name label,
# the teacher's control panel with its scene and pictures, and the writers of its keys.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetGlobal.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetGlobal.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetView.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetView.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetBoardView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetBoardView.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetMainView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetMainView.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetMaskView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetMaskView.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetNameView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSheetNameView.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../../Resources/answersheet.qrc)
