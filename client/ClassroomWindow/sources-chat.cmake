# The classroom chat.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PublicChatView.cpp ${CMAKE_CURRENT_LIST_DIR}/PublicChatView.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomChatBtn.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomChatBtn.h)
