# The board's standard objects: their frames and toolbars, the rubber band, shapes,
# stickers, text, pictures, and audio and video with their widgets and player engine.
set(_ls_board_objects
    BoardToolButton.h BoardToolBar
    BoardBoundingBox BoardLinearBoundingBox BoardPolylineBoundingBox
    BoardRectangularBoundingBox BoardStaticBoundingBox BoardSelectionIndicator
    BoardShapeObject BoardBoxShapeObject BoardCircleShapeObject BoardRectangleShapeObject
    BoardPolygonShapeObject BoardTriangleShapeObject BoardDiamondShapeObject
    BoardLineShapeObject BoardArrowShapeObject BoardPolylineShapeObject
    BoardStickerObject BoardTextItem BoardTextObject
    Object/Dynamic/Picture/BoardPictureImage Object/Dynamic/Picture/BoardPictureLoader
    Object/Dynamic/Picture/BoardPictureObject
    Object/Dynamic/Media/BoardMediaWidget Object/Dynamic/Media/BoardAudioMediaWidget
    Object/Dynamic/Media/BoardVideoMediaWidget Object/Dynamic/Media/BoardPlayerMediaWidget
    Object/Dynamic/Media/BoardMediaObject Object/Dynamic/Media/BoardAVMediaObject
    Object/Dynamic/Media/BoardAudioMediaObject Object/Dynamic/Media/BoardVideoMediaObject
    Object/Dynamic/Media/BoardPlayerMediaObject
    Object/Dynamic/Media/Engine/BoardPlayerEngine Object/Dynamic/Media/Engine/BoardPlayerRenderer
    Object/Dynamic/Media/Engine/BoardPlayerCapture)
foreach(_ls_unit IN LISTS _ls_board_objects)
    if(_ls_unit MATCHES "\\.h$")
        target_sources(ls_client_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/${_ls_unit})
    else()
        target_sources(ls_client_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/${_ls_unit}.cpp
            ${CMAKE_CURRENT_LIST_DIR}/${_ls_unit}.h)
    endif()
endforeach()
target_link_libraries(ls_client_objects PUBLIC Qt5::Svg Qt5::Xml)
