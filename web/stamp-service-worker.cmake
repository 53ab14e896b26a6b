# SPDX-License-Identifier: GPL-2.0-or-later
# Writes the site's service worker from its template: the files to keep and a version made from
# their contents, so that any change to any of them is a new worker.
#   cmake -DSITE=folder -DTEMPLATE=service-worker.js -DFILES="index.html;noughts.js;..." -P this
set(digests "")
set(SITE_FILES "'./'")
foreach(file IN LISTS FILES)
    file(SHA256 ${SITE}/${file} digest)
    string(APPEND digests "${file} ${digest}\n")
    string(APPEND SITE_FILES ", '${file}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
