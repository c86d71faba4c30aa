# The push channel: listener, manager, dispatch and the JSON-level job layer.
set(_ws ${CMAKE_CURRENT_LIST_DIR})
target_sources(ls_client_objects PRIVATE
    ${_ws}/GlobalWebSocketManager.cpp ${_ws}/GlobalWebSocketManager.h
    ${_ws}/WebSocketDefine.h
    ${_ws}/Job/WebSocketCourseDispatchAgent.cpp ${_ws}/Job/WebSocketCourseDispatchAgent.h
    ${_ws}/Job/WebSocketJob.cpp ${_ws}/Job/WebSocketJob.h
    ${_ws}/Job/WebSocketJobDispatcher.cpp ${_ws}/Job/WebSocketJobDispatcher.h
    ${_ws}/Job/WebSocketJobReliableHelper.cpp ${_ws}/Job/WebSocketJobReliableHelper.h
    ${_ws}/Job/WebSocketJobSequenceHelper.cpp ${_ws}/Job/WebSocketJobSequenceHelper.h
    ${_ws}/Job/WebSocketStartSequenceId.cpp ${_ws}/Job/WebSocketStartSequenceId.h
    ${_ws}/Listener/WebSocketListener.cpp ${_ws}/Listener/WebSocketListener.h)
target_link_libraries(ls_client_objects PUBLIC ls_reliable)
unset(_ws)
