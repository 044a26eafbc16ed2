# The Debian package: everything the install rules put under the prefix, with the shared libraries'
# packages found by dpkg-shlibdeps. Configure with -DCMAKE_INSTALL_PREFIX=/usr (scripts/package does):
# the program and its units name the installed paths.

set(KORVANEL_PACKAGE_CONTACT "Korvanel maintainers <korvanel@localhost>" CACHE STRING
    "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KORVANEL_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "round-the-clock audio logger for radio stations")
set(CPACK_PACKAGE_DESCRIPTION "Korvanel records one audio input unattended and writes one file per programmed
hour in WAV, MP3, WMA, OGG, VOX, AU, AIFF, MP4 or FLAC. It watches silence and
disk space, mails incidents, keeps a day-by-day journal, purges old files and
resumes recording by itself after a power cut. Its interface is in French.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not found by dpkg-shlibdeps: Qt's platform plugins (no window without them); the ALSA plugins for
# PulseAudio and PipeWire, the French texts of Qt's standard buttons, xdg-open for the documents.
# The player plays through Qt Multimedia's GStreamer back end: its plugin and the decoders of the
# nine formats are loaded at run time, so shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6multimedia6, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-ugly, gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2-plugins, gstreamer1.0-alsa, gstreamer1.0-pulseaudio, qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
