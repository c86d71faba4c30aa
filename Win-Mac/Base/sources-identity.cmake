# Program identity, single instance and the message channel between the programs.
target_sources(ls_base PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppIdentity.h
    ${CMAKE_CURRENT_LIST_DIR}/AppChannel.cpp ${CMAKE_CURRENT_LIST_DIR}/AppChannel.h
    ${CMAKE_CURRENT_LIST_DIR}/InstanceMark.cpp ${CMAKE_CURRENT_LIST_DIR}/InstanceMark.h
    ${CMAKE_CURRENT_LIST_DIR}/SingleApplication.cpp ${CMAKE_CURRENT_LIST_DIR}/SingleApplication.h)
