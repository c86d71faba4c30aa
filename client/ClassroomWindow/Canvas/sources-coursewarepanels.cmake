# The panels laid over a courseware window while its content is missing, and the page bar.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DownloadStatusView.cpp ${CMAKE_CURRENT_LIST_DIR}/DownloadStatusView.h
    ${CMAKE_CURRENT_LIST_DIR}/ConvertingPanel.cpp ${CMAKE_CURRENT_LIST_DIR}/ConvertingPanel.h
    ${CMAKE_CURRENT_LIST_DIR}/LoadFailPanel.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadFailPanel.h
    ${CMAKE_CURRENT_LIST_DIR}/Toolbar/PageToolbarView.cpp ${CMAKE_CURRENT_LIST_DIR}/Toolbar/PageToolbarView.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/coursewarepanels.qrc)
