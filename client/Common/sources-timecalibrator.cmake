# The server clock.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TimeCalibrator.cpp ${CMAKE_CURRENT_LIST_DIR}/TimeCalibrator.h)
