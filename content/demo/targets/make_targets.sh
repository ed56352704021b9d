#!/bin/sh
# Writes the demo's printed-picture targets: square 256 x 256 PNGs cut from
# the photographs and artworks of Debian's opencv-doc package (licences in
# docs/picture-licences.md), one distinct picture per target.
#   sh make_targets.sh        (needs ffmpeg and opencv-doc)
set -eu
data=/usr/share/doc/opencv-doc/examples/data
cd "$(dirname "$0")"
while read -r target source; do
    # The centre square of the picture, area-averaged down to 256 px; passed
    # on as raw pixels so that no colour profile of the source is copied.
    ffmpeg -nostdin -loglevel error -i "$data/$source" \
        -vf "crop='min(iw,ih)':'min(iw,ih)',scale=256:256:flags=area" \
        -f rawvideo -pix_fmt rgb24 - |
        ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 256x256 -i - "$target.png"
done <<'LIST'
target_a baboon.jpg
target_b fruits.jpg
fx2_slides messi5.jpg
fx2_fades building.jpg
fx2_glitch starry_night.jpg
fx2_frames squirrel_cls.jpg
spat_turn butterfly.jpg
spat_machine ml.png
seq1_reveal home.jpg
seq1_revealcards cards.png
seq1_revealwait3 sudoku.png
seq1_revealwait3cards HappyFish.jpg
seq1_rocket graf1.png
seq1_rocketfaster aero1.jpg
seq1_rocketprops chicky_512.png
seq1_rocketmirror smarties.png
seq1_cloud basketball1.png
seq1_cloudall rubberwhale1.png
fx1_dissolve leuvenA.jpg
fx1_glitch Blender_Suzanne1.jpg
seq2_reveal aloeL.jpg
seq2_typewriter imageTextN.png
seq2_toggles LinuxLogo.jpg
LIST
