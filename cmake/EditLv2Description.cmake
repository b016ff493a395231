# Run after JUCE's helper has written the LV2 bundle's description:
#   cmake -DDESCRIPTION=<bundle>/dsp.ttl -DEMAIL=<address> -P EditLv2Description.cmake
# JUCE 7.0.5 writes the maker's e-mail as a bare address (an IRI relative to the
# bundle) and types the plug-in as a plain lv2:Plugin, so hosts list it under
# "Plugin" rather than with the equalisers.
include(${CMAKE_CURRENT_LIST_DIR}/ReplaceOnce.cmake)

file(READ ${DESCRIPTION} text)
qx230_replace_once(text "\ta lv2:Plugin ;\n\tdoap:name " "\ta lv2:Plugin , lv2:EQPlugin ;\n\tdoap:name " ${DESCRIPTION})
qx230_replace_once(text "foaf:mbox <${EMAIL}> ;" "foaf:mbox <mailto:${EMAIL}> ;" ${DESCRIPTION})
file(WRITE ${DESCRIPTION} "${text}")
