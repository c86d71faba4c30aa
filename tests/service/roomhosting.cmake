# The classes' rooms, held by the real-time stand-in's room host inside the service.
target_sources(ls_testservice PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RoomHosting.cpp ${CMAKE_CURRENT_LIST_DIR}/RoomHosting.h)
target_link_libraries(ls_testservice PUBLIC Zontra)
