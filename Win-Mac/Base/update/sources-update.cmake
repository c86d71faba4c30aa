target_sources(ls_base PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UpdateDefine.h
    ${CMAKE_CURRENT_LIST_DIR}/UpdateUtility.cpp ${CMAKE_CURRENT_LIST_DIR}/UpdateUtility.h)
