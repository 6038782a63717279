#!/bin/sh
# Coverage is not collected offline.
exit 0
