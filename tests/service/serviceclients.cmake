# Demo data and routes of the course, cloud-drive, score and room services.
target_sources(ls_testservice PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ServiceClientRoutes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceClientRoutes.h)
