# The supervision client and its records.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionHttpHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionHttpHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionRecords.h)
