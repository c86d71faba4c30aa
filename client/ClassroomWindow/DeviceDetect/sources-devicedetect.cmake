# The device-detection page of the main window with its microphone, speaker and camera
# cards, and the classroom's device popup; their pictures and the speaker test's sound.
set(_ls_dev ${CMAKE_CURRENT_LIST_DIR})
target_sources(ls_client_objects PRIVATE
    ${_ls_dev}/DeviceAccess.cpp ${_ls_dev}/DeviceAccess.h
    ${_ls_dev}/DeviceDetectBase.cpp ${_ls_dev}/DeviceDetectBase.h
    ${_ls_dev}/DeviceDetectSelectableWidget.cpp ${_ls_dev}/DeviceDetectSelectableWidget.h
    ${_ls_dev}/DeviceDetectMicWidget.cpp ${_ls_dev}/DeviceDetectMicWidget.h
    ${_ls_dev}/DeviceDetectSpeakerWidget.cpp ${_ls_dev}/DeviceDetectSpeakerWidget.h
    ${_ls_dev}/DeviceDetectCameraWidget.cpp ${_ls_dev}/DeviceDetectCameraWidget.h
    ${_ls_dev}/DeviceDetectView.cpp ${_ls_dev}/DeviceDetectView.h
    ${_ls_dev}/DeviceSelectionBaseWidget.cpp ${_ls_dev}/DeviceSelectionBaseWidget.h
    ${_ls_dev}/MicSelectionWidget.cpp ${_ls_dev}/MicSelectionWidget.h
    ${_ls_dev}/SpeakerSelectionWidget.cpp ${_ls_dev}/SpeakerSelectionWidget.h
    ${_ls_dev}/CameraSelectionWidget.cpp ${_ls_dev}/CameraSelectionWidget.h
    ${_ls_dev}/DeviceSeletionWidget.cpp ${_ls_dev}/DeviceSeletionWidget.h)
target_sources(ls_client_rc PRIVATE ${_ls_dev}/devicedetect.qrc)

# The speaker test's sound, a short tune, lies in the bundle's Resources folder beside the
# fonts; the library plays it from there.
ls_make_media(OUTPUT ${LS_RESOURCES_DIR}/Assets/Sound/Test.wav
    ARGS -f lavfi -i sine=frequency=523.25:duration=0.25
         -f lavfi -i sine=frequency=659.25:duration=0.25
         -f lavfi -i sine=frequency=783.99:duration=0.25
         -f lavfi -i sine=frequency=1046.5:duration=0.5
         -filter_complex "[0:a][1:a][2:a][3:a]concat=n=4:v=0:a=1,afade=t=out:st=1.0:d=0.25[a]"
         -map "[a]" -ac 1 -c:a pcm_s16le)
target_sources(ls_client_objects PRIVATE ${LS_RESOURCES_DIR}/Assets/Sound/Test.wav)
