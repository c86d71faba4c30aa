# Owner-only folders and files for the data folder's settings, logs and records.
target_sources(ls_base PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PrivatePath.cpp ${CMAKE_CURRENT_LIST_DIR}/PrivatePath.h)
