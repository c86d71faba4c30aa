# The classroom-tool client and the tool records.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GadgetHttpHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GadgetHttpHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/GadgetRecords.h)
