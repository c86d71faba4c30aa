# The HTTP engine, the network manager, the JSON record converters and the error texts.
set(_http ${CMAKE_CURRENT_LIST_DIR}/Global)
target_sources(ls_client_objects PRIVATE
    ${_http}/GlobalHttpTaskHolder.cpp ${_http}/GlobalHttpTaskHolder.h
    ${_http}/GlobalNetworkManager.cpp ${_http}/GlobalNetworkManager.h
    ${_http}/HttpErrorCode.cpp ${_http}/HttpErrorCode.h
    ${_http}/HttpErrorHandler.cpp ${_http}/HttpErrorHandler.h
    ${_http}/HttpHeader.cpp ${_http}/HttpHeader.h
    ${_http}/HttpHelperBase.cpp ${_http}/HttpHelperBase.h
    ${_http}/HttpLogMask.cpp ${_http}/HttpLogMask.h
    ${_http}/HttpProgressReply.cpp ${_http}/HttpProgressReply.h
    ${_http}/HttpReply.cpp ${_http}/HttpReply.h
    ${_http}/HttpRequest.cpp ${_http}/HttpRequest.h
    ${_http}/HttpRoomServiceErrorCode.cpp ${_http}/HttpRoomServiceErrorCode.h
    ${_http}/HttpThread.cpp ${_http}/HttpThread.h
    ${_http}/HttpUtil.cpp ${_http}/HttpUtil.h
    ${_http}/JSONValueConverter.h)
target_link_libraries(ls_client_objects PUBLIC PkgConfig::CURL ZLIB::ZLIB)
unset(_http)
