# The classroom's dice, race and timer: their windows, scenes and pictures, the manager that
# creates and restores them and the handler of their commands.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GadgetsView.cpp ${CMAKE_CURRENT_LIST_DIR}/GadgetsView.h
    ${CMAKE_CURRENT_LIST_DIR}/DiceGadgetsView.cpp ${CMAKE_CURRENT_LIST_DIR}/DiceGadgetsView.h
    ${CMAKE_CURRENT_LIST_DIR}/RaceGadgetsView.cpp ${CMAKE_CURRENT_LIST_DIR}/RaceGadgetsView.h
    ${CMAKE_CURRENT_LIST_DIR}/TimerGadgetsView.cpp ${CMAKE_CURRENT_LIST_DIR}/TimerGadgetsView.h
    ${CMAKE_CURRENT_LIST_DIR}/GadgetsManager.cpp ${CMAKE_CURRENT_LIST_DIR}/GadgetsManager.h
    ${CMAKE_CURRENT_LIST_DIR}/GadgetsMessageHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GadgetsMessageHandler.h)
target_link_libraries(ls_client_objects PRIVATE Qt5::Multimedia)
target_sources(ls_client_rc PRIVATE
    ${CMAKE_SOURCE_DIR}/client/Resources/Qml/Gadgets/gadgets.qrc)
# The timer's alarm, "qrc:/sound/Timer.wav": three short high beeps, made at build time.
ls_make_media(OUTPUT ${CMAKE_BINARY_DIR}/sound/Timer.wav
    ARGS -f lavfi -i sine=frequency=1568:duration=0.9:sample_rate=22050
         -af "volume='if(lt(mod(t,0.3),0.18),1,0)':eval=frame,afade=t=out:st=0.8:d=0.1"
         -ac 1 -c:a pcm_s16le)
ls_add_generated_resources(ls_client_rc NAME gadgetsound PREFIX /sound
    FILES ${CMAKE_BINARY_DIR}/sound/Timer.wav)
