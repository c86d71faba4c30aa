# The login pages and their edits and tabs.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LoginBodyWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/LoginBodyWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginEdit.cpp ${CMAKE_CURRENT_LIST_DIR}/LoginEdit.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginEditWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/LoginEditWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginTabButton.cpp ${CMAKE_CURRENT_LIST_DIR}/LoginTabButton.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginVerifyEditWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoginVerifyEditWidget.h)
