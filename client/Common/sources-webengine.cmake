# What the web engine needs before the application object exists, and the OpenGL context
# that it and every other user of OpenGL share.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/JsLiteral.h
    ${CMAKE_CURRENT_LIST_DIR}/RasterSurfaceScope.cpp ${CMAKE_CURRENT_LIST_DIR}/RasterSurfaceScope.h
    ${CMAKE_CURRENT_LIST_DIR}/SharedGLContext.cpp ${CMAKE_CURRENT_LIST_DIR}/SharedGLContext.h
    ${CMAKE_CURRENT_LIST_DIR}/WebAddress.h
    ${CMAKE_CURRENT_LIST_DIR}/WebEngineSetup.cpp ${CMAKE_CURRENT_LIST_DIR}/WebEngineSetup.h)
target_link_libraries(ls_client_objects PUBLIC Qt5::WebEngineWidgets Qt5::WebChannel)
