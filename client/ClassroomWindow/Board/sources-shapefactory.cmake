# The shape tool's settings (filled with the shapes themselves later).
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoardShapeFactory.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardShapeFactory.h)
