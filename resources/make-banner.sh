#!/usr/bin/env bash
# Draws resources/banner.png, the 553 x 30 strip along the bottom of the main window that invites
# the user to open the instructions. Needs ImageMagick 6 (`convert`) and the DejaVu fonts.
# The PNG is committed; run this again only after changing the picture.
set -euo pipefail
cd "$(dirname "$0")"

out=banner.png
convert -size 30x553 gradient:'#1d3b5c'-'#2f6f8f' -rotate 90 \
    -fill none -stroke '#f2c14e' -strokewidth 1 -draw 'rectangle 0.5,0.5 552.5,29.5' \
    -stroke '#f2c14e' -strokewidth 2 -draw 'arc 9,4 21,18 180,360' \
    -stroke none -fill '#f2c14e' -draw 'roundrectangle 7,11 23,25 2,2' \
    -fill '#1d3b5c' -draw 'circle 15,16 15,18' -draw 'rectangle 14,17 16,21' \
    -font DejaVu-Sans-Bold -pointsize 12 -fill white -stroke none \
    -annotate +32+19.5 'Click here to read the instructions' \
    -font DejaVu-Sans -pointsize 11 -fill '#d7e6f0' \
    -annotate +292+19.5 'Lock, Unlock, Show Locked Folder' \
    -font DejaVu-Sans-Bold -pointsize 14 -fill '#f2c14e' -annotate +530+20 '»' \
    -strip -define png:exclude-chunks=date,time "$out"
identify -format '%f %wx%h\n' "$out"
