# The screenshot tool: overlay, selection, magnifier and size label.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OEScreenshot.cpp ${CMAKE_CURRENT_LIST_DIR}/OEScreenshot.h
    ${CMAKE_CURRENT_LIST_DIR}/OEScreen.cpp ${CMAKE_CURRENT_LIST_DIR}/OEScreen.h
    ${CMAKE_CURRENT_LIST_DIR}/OEAmplifier.cpp ${CMAKE_CURRENT_LIST_DIR}/OEAmplifier.h
    ${CMAKE_CURRENT_LIST_DIR}/OERect.cpp ${CMAKE_CURRENT_LIST_DIR}/OERect.h
    ${CMAKE_CURRENT_LIST_DIR}/OECommonHelper.cpp ${CMAKE_CURRENT_LIST_DIR}/OECommonHelper.h)
