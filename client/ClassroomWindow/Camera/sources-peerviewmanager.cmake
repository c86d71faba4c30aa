# The seats: seat views with their marks, popup and praise, the seat manager and its video
# routing, and the seats' motions and canvas grid.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CustomRoundedProgressBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CustomRoundedProgressBar.h
    ${CMAKE_CURRENT_LIST_DIR}/PeerFunctionView.cpp ${CMAKE_CURRENT_LIST_DIR}/PeerFunctionView.h
    ${CMAKE_CURRENT_LIST_DIR}/PeerIconView.cpp ${CMAKE_CURRENT_LIST_DIR}/PeerIconView.h
    ${CMAKE_CURRENT_LIST_DIR}/PeerView.cpp ${CMAKE_CURRENT_LIST_DIR}/PeerView.h
    ${CMAKE_CURRENT_LIST_DIR}/PeerViewAnimation.cpp ${CMAKE_CURRENT_LIST_DIR}/PeerViewAnimation.h
    ${CMAKE_CURRENT_LIST_DIR}/PeerViewArea.cpp ${CMAKE_CURRENT_LIST_DIR}/PeerViewArea.h
    ${CMAKE_CURRENT_LIST_DIR}/PeerViewManager.cpp ${CMAKE_CURRENT_LIST_DIR}/PeerViewManager.h
    ${CMAKE_CURRENT_LIST_DIR}/Praise/PeerPraiseView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Praise/PeerPraiseView.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Resources/seats.qrc)

# The praise sound, made at build time: two short rising notes.
ls_make_media(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/sound/Praise.wav
    ARGS -f lavfi
         -i "aevalsrc='0.35*sin(2*PI*1319*t)*lt(t,0.12)+0.35*sin(2*PI*1760*t)*gte(t,0.11)':d=0.4:s=44100"
         -af "afade=t=out:st=0.15:d=0.25" -c:a pcm_s16le)
ls_add_generated_resources(ls_client_rc NAME praise_sound PREFIX /sound
    FILES ${CMAKE_CURRENT_BINARY_DIR}/sound/Praise.wav)
