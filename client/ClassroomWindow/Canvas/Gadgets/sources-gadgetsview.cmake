# The classroom's dice, race and timer: their windows, scenes and pictures, the manager that
# creates and restores them and the handler of their commands.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GadgetsView.cpp ${CMAKE_CURRENT_LIST_DIR}/GadgetsView.h
    ${CMAKE_CURRENT_LIST_DIR}/DiceGadgetsView.cpp ${CMAKE_CURRENT_LIST_DIR}/DiceGadgetsView.h
    ${CMAKE_CURRENT_LIST_DIR}/RaceGadgetsView.cpp ${CMAKE_CURRENT_LIST_DIR}/RaceGadgetsView.h
    ${CMAKE_CURRENT_LIST_DIR}/TimerGadgetsView.cpp ${CMAKE_CURRENT_LIST_DIR}/TimerGadgetsView.h
    ${CMAKE_CURRENT_LIST_DIR}/GadgetsManager.cpp ${CMAKE_CURRENT_LIST_DIR}/GadgetsManager.h
    ${CMAKE_CURRENT_LIST_DIR}/GadgetsMessageHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GadgetsMessageHandler.h)
target_link_libraries(ls_client PRIVATE Qt5::Multimedia)
target_sources(ls_client_rc PRIVATE
    ${CMAKE_SOURCE_DIR}/client/Resources/Qml/Gadgets/gadgets.qrc)
