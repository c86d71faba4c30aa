# The score flow in class: the teacher's and the student's controllers, the
# congratulation pop-up, the student's card-list and choose-gift dialogs with their
# scenes and pictures, and the card sound.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CongratulationWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CongratulationWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/ScoreBaseObject.cpp ${CMAKE_CURRENT_LIST_DIR}/ScoreBaseObject.h
    ${CMAKE_CURRENT_LIST_DIR}/ScorePictureSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScorePictureSource.h
    ${CMAKE_CURRENT_LIST_DIR}/ScoreStudentObject.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScoreStudentObject.h
    ${CMAKE_CURRENT_LIST_DIR}/ScoreTeacherObject.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScoreTeacherObject.h
    ${CMAKE_CURRENT_LIST_DIR}/Student/CardList/ScoreCardListQmlView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Student/CardList/ScoreCardListQmlView.h
    ${CMAKE_CURRENT_LIST_DIR}/Student/CardList/ScoreCardListWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Student/CardList/ScoreCardListWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/Student/ChooseGift/ScoreChooseGiftQmlView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Student/ChooseGift/ScoreChooseGiftQmlView.h
    ${CMAKE_CURRENT_LIST_DIR}/Student/ChooseGift/ScoreChooseGiftWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Student/ChooseGift/ScoreChooseGiftWidget.h)
target_link_libraries(ls_client_objects PRIVATE Qt5::Multimedia)
target_sources(ls_client_rc PRIVATE
    ${CMAKE_SOURCE_DIR}/client/Resources/scoreflow.qrc
    ${CMAKE_SOURCE_DIR}/client/Resources/Qml/Score/score.qrc)

# The sound of a card being turned, "qrc:/sound/score_card.mp3": a short bright chime.
ls_make_media(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/sound/score_card.mp3
    ARGS -f lavfi
         -i "aevalsrc='0.3*sin(2*PI*1047*t)*lt(t,0.09)+0.3*sin(2*PI*1568*t)*gte(t,0.08)':d=0.35:s=44100"
         -af "afade=t=out:st=0.12:d=0.23" -c:a libmp3lame -b:a 64k)
ls_add_generated_resources(ls_client_rc NAME score_sound PREFIX /sound
    FILES ${CMAKE_CURRENT_BINARY_DIR}/sound/score_card.mp3)
