/* The bridge's two embedded files (RCDATA resources), shared by the bridge, its resource script
   and the bind tool. */
#pragma once

#define KMXMSI_LIBRARY_RESOURCE "KMXLIBRARY" /* the library, put in by the build */
#define KMXMSI_CLIENT_RESOURCE "KMXCLIENT"   /* the product's client library, put in by kmxmsi-bind */
