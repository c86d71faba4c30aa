# The push endpoint: the client's framed protocol on a TCP port of its own.
target_sources(ls_testservice PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PushFrame.cpp ${CMAKE_CURRENT_LIST_DIR}/PushFrame.h
    ${CMAKE_CURRENT_LIST_DIR}/PushService.cpp ${CMAKE_CURRENT_LIST_DIR}/PushService.h
    ${CMAKE_CURRENT_LIST_DIR}/PushServiceThread.cpp ${CMAKE_CURRENT_LIST_DIR}/PushServiceThread.h)
