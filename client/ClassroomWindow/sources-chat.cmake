# The classroom chat: the message list (registered with the QML engine at start-up), the
# word filter with its loader thread, the input box, the tool row and emotion picker, the
# panel, and the unread badges with the chat buttons that carry them.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ChatDisplayView.cpp ${CMAKE_CURRENT_LIST_DIR}/ChatDisplayView.h
    ${CMAKE_CURRENT_LIST_DIR}/SensityWordTree.cpp ${CMAKE_CURRENT_LIST_DIR}/SensityWordTree.h
    ${CMAKE_CURRENT_LIST_DIR}/SensityWordUtility.cpp ${CMAKE_CURRENT_LIST_DIR}/SensityWordUtility.h
    ${CMAKE_CURRENT_LIST_DIR}/ChatInputView.cpp ${CMAKE_CURRENT_LIST_DIR}/ChatInputView.h
    ${CMAKE_CURRENT_LIST_DIR}/ChatToolbarView.cpp ${CMAKE_CURRENT_LIST_DIR}/ChatToolbarView.h
    ${CMAKE_CURRENT_LIST_DIR}/ChatEmotionView.cpp ${CMAKE_CURRENT_LIST_DIR}/ChatEmotionView.h
    ${CMAKE_CURRENT_LIST_DIR}/PublicChatView.cpp ${CMAKE_CURRENT_LIST_DIR}/PublicChatView.h
    ${CMAKE_CURRENT_LIST_DIR}/ChatCountView.cpp ${CMAKE_CURRENT_LIST_DIR}/ChatCountView.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomChatBtn.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomChatBtn.h
    ${CMAKE_CURRENT_LIST_DIR}/ChatIcon.cpp ${CMAKE_CURRENT_LIST_DIR}/ChatIcon.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_SOURCE_DIR}/client/Resources/chat.qrc)
